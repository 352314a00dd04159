/*
 * Creates the notification object on first use and never deletes it.
 */
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"

VantoNotificationCenter &VantoNotificationCenter::shared()
{
    static VantoNotificationCenter *center = new VantoNotificationCenter;
    return *center;
}
