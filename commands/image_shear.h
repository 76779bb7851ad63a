#pragma once
// The handler of "tarv-shear".
int shearImage();
