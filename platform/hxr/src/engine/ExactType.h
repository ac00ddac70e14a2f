// The library's descriptor of a geometry type, looked up once: the checks of a drag's step tell
// the exact types of thousands of curves and surfaces, and each lookup through the library costs
// a call where a kept pointer costs a load.
#pragma once

#include <Standard_Transient.hxx>
#include <Standard_Type.hxx>

namespace hxr::engine {

// The descriptor of type T, the very one an object of T answers as its dynamic type.
template <class T>
const Standard_Type* TypeOf()
{
    static const Standard_Type* const s_type = STANDARD_TYPE(T).get();
    return s_type;
}

// Whether `object` is of type T itself, not of a subclass of it.
template <class T>
bool IsExactly(const Standard_Transient& object)
{
    return object.DynamicType().get() == TypeOf<T>();
}

// The curve under every trim of `curve` (null stays null), `Trimmed` being its family's trimmed
// kind: read through plain pointers, as each trim holds its basis alive.
template <class Trimmed, class Curve>
const Curve* Untrimmed(const Curve* curve)
{
    while (curve != nullptr && IsExactly<Trimmed>(*curve))
        curve = static_cast<const Trimmed*>(curve)->BasisCurve().get();
    return curve;
}

}  // namespace hxr::engine
