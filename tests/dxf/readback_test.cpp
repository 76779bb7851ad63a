#include "dxf_test_support.h"
