#pragma once

namespace TestSupport {

// Runs the registered test file named by argv[1] with the remaining arguments;
// an unknown or missing name lists the test files and returns 2.
int runRegisteredTest(int argc, char **argv);

}
