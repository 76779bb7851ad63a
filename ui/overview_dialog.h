#pragma once
// The handler of the overview command "Tarvelin?".
int runOverview();
