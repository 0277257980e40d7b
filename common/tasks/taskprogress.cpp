/*
 * Defines the out-of-line destructor that derived progress objects run when destroyed.
 */
#include "common/tasks/taskprogress.h"

TaskProgress::~TaskProgress() = default;
