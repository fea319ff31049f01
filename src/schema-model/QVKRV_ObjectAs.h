// An object of the model as one of its classes. The classes of tables, views, modules and
// the other named objects are final: whether an object is one of them is a comparison of
// its dynamic type, not a walk of the class tree, which the scripts of many objects ask
// for again and again. For any other class it is a dynamic_cast.
#pragma once
#include <type_traits>
#include <typeinfo>

namespace qv {

template <class T, class B>
const T* ObjectAs(const B* p_pObject) {
    static_assert(std::is_base_of_v<B, T>, "ObjectAs casts down from a base class");
    if constexpr (std::is_final_v<T>)
        return p_pObject && typeid(*p_pObject) == typeid(T) ? static_cast<const T*>(p_pObject) : nullptr;
    else
        return dynamic_cast<const T*>(p_pObject);
}

}  // namespace qv
