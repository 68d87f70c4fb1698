// The number of threads a search may use.
#pragma once

unsigned processeurs_disponibles();
