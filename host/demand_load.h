#pragma once
// The handlers of "tarv-install" and "tarv-uninstall".
int installDemandLoad();
int uninstallDemandLoad();
