// The file size as the window shows it.
#pragma once

#include <QString>
#include <cstdint>

// Megabytes (2^20 bytes) with two decimals and "M": 2621440 bytes give
// "2.50M", or "2,50M" where the user's locale writes a decimal comma.
QString FileSizeText(int64_t Bytes);
