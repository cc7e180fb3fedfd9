#include "testsupport/TestSupport.h"
