#pragma once

// The account's health as the credits views colour it.
enum class VantoCreditsHealthStatus { disconnected, healthy, warning, critical };
