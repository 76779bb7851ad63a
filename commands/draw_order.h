#pragma once
// The handlers of "tarv-nh" and "tarv-nv".
int sendToBack();
int bringToFront();
