// The main function of every folder's test program.
#include "testsupport/TestRegistry.h"

int main(int argc, char **argv)
{
    return TestSupport::runRegisteredTest(argc, argv);
}
