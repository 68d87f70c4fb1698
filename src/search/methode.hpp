// Which enumeration runs an order: the fast one for users, the plain level
// loop as the reference that tests and benchmarks compare it with.
#pragma once

enum class Methode { rapide, reference };
