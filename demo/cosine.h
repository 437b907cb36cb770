// A cosine rounded correctly to double precision, for the arguments the
// frame clock reaches (|x| < 2^20; beyond that it is the C library's cos).
//
// The C library's cos differs from one edition to the next in the last
// place (and the 387's fcos by more for large arguments); this one uses
// nothing but IEEE double addition, subtraction, multiplication and
// division, so every edition computes the same bits. It is slow (about a
// microsecond): the frame parameters call it only where the last bits of
// the cosine decide a truncation.
#pragma once

namespace demo {

double correctly_rounded_cos(double x);

}  // namespace demo
