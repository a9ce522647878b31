// placeholder: replaced by the engine
#pragma once
