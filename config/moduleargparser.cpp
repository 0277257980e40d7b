#include "moduleargparser.h"

#include "argparser.h"

ModuleArgParser::ModuleArgParser(ArgParser *parent, int mode) : BaseArgParser(mode), m_parent(parent) {}

ModuleArgParser::~ModuleArgParser() = default;
