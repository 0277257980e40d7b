/*
 * Passes the command line to corvethMain() and returns its result as exit code.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return corvethMain(argc, argv);
}
