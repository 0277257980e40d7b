// The message catalogues of the code families. A family whose catalogue is
// not in place declines here, so its codes reach the generic catalogue;
// each catalogue, when it lands in its own source file, takes its builder
// out of this file.

#include "exceptionhandler.h"

bool ExceptionHandler::parseTreeException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

bool ExceptionHandler::parseSamplerException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

// The generic rules come with the generic catalogue; until then every code
// it receives gets the internal-error message.
void ExceptionHandler::parseGenericException(const QString &codePath, const Exception &e, ExceptionUiInfo &info)
{
    internalErrorMessage(codePath, e, info);
}
