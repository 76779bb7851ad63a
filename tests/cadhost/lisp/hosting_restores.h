// A state of the tests' own that a caught fault puts back as the program's states are.
#pragma once

int& testStateToRestore();
