#include "mp3header.h"
