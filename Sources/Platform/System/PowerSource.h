#pragma once

#include <QString>

// Which power source feeds the machine, read from the kernel's power-supply class.
namespace Platform {

inline constexpr const char *defaultPowerSupplyRoot = "/sys/class/power_supply";

// True when a battery discharges and no mains or USB supply is online. A machine without
// power-supply information (a desktop, a container) runs on mains.
bool isRunningOnBattery(const QString &powerSupplyRoot = QString::fromLatin1(defaultPowerSupplyRoot));

} // namespace Platform
