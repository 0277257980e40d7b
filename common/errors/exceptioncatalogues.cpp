// The message catalogues of the code families. A family whose catalogue is
// not in place declines here, so its codes reach the generic catalogue;
// each catalogue, when it lands in its own source file, takes its builder
// out of this file.

#include "exceptionhandler.h"

bool ExceptionHandler::parseGdbException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

bool ExceptionHandler::parseBackendException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

bool ExceptionHandler::parseConnectionException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

bool ExceptionHandler::parseFrontEndException(int code, const Exception &e, ExceptionUiInfo &info)
{
    return parseMpcWrapperError(code, e, info);
}

bool ExceptionHandler::parseLaunchException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

