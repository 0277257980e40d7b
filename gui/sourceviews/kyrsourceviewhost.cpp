/*
 * Gives the host interface's virtual destructor its one out-of-line definition.
 */
#include "gui/sourceviews/kyrsourceviewhost.h"

KyrSourceViewHost::~KyrSourceViewHost() = default;
