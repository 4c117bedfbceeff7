// The centimetres-per-unit factor of the one-shot sends (lights, named views). The controller
// derives it from the document's units, which may be unset (NaN) or a custom unit of 0.
#pragma once

// factor itself when it is finite and at least 1e-10; otherwise 100 (metres), with one warning
// naming the operation. Any thread.
float usableLengthFactor(float factor, const char* operation);
