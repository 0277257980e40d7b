#include "config/moduleargparser.h"

#include "config/argparser.h"

ModuleArgParser::ModuleArgParser(ArgParser *parent, int mode) : BaseArgParser(mode, parent), m_parent(parent) {}

ModuleArgParser::~ModuleArgParser() = default;

#include "moc_moduleargparser.cpp"
