// The module's identity: constant for every build.
#pragma once

constexpr const char* kProductName = "Tarvelin";
constexpr const char* kProductPrefix = "tarv";
constexpr const char* kProductVersion = "3.0";
// The maker's web page: shown in the banner and the default of the setting makerWebAddress.
constexpr const char* kMakerWebAddress = "https://www.velmora-software.example/";
