// Test control of the add-on layer; tests only, never production code.
#pragma once

namespace hxr {
namespace test {

// The next call of the named add-on function (e.g. "HXR_FACE_delete") fails with the code
// before it changes anything.
void FailNextCall(const char* function, int code);
// The n-th shape from now that an offset, Boolean or healing step of the geometry library
// hands back is taken as empty, as the library gives when it cannot make one (n >= 1; 0
// forgets it). The operation that meets it must fail cleanly.
void EmptyNthShape(int n);
// Every call from now on may keep the geometry library's long algorithms running for `seconds`
// of processor time in all (0 gives back the limit the add-on sets from the body's size). A
// call stopped at its limit fails with HXR_ERROR_algorithm_failed and changes nothing.
void SetCallLimit(double seconds);
// Forgets a failure or an empty shape that has not happened yet, and a limit set above.
void Reset();

}  // namespace test
}  // namespace hxr
