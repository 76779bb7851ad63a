#pragma once
// The handler of "tarv-about".
int runAboutDialog();
