#include "gui/vcs/commitmessagecache.h"

#include "moc_commitmessagecache.cpp"
