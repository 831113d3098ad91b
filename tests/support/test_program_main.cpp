/*
 * Passes the process's arguments to TestProgram::main and exits with its result.
 */
#include "support/test_program.h"

int main(int argc, char *argv[])
{
    return TestProgram::main(argc, argv);
}
