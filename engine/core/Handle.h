#pragma once
// Handles to objects and components. A field that refers to another object holds one of these; it
// reads as empty once the object (or component) is gone, so "test optional references before use"
// works on destroyed objects too.
#include <cstdint>
#include <vector>

namespace rm {

class SceneObject;
class Component;

// Slots with generations. Freeing a slot bumps its generation, so stale handles resolve to nothing.
template <class T>
class HandleTable {
public:
    struct Key {
        std::uint32_t slot = 0, gen = 0;
    };
    Key add(T* p) {
        std::uint32_t s;
        if (!free_.empty()) {
            s = free_.back();
            free_.pop_back();
        } else {
            s = static_cast<std::uint32_t>(ptr_.size());
            ptr_.push_back(nullptr);
            gen_.push_back(1);
        }
        ptr_[s] = p;
        return {s, gen_[s]};
    }
    void remove(Key k) {
        if (k.slot < ptr_.size() && gen_[k.slot] == k.gen) {
            ptr_[k.slot] = nullptr;
            ++gen_[k.slot];
            free_.push_back(k.slot);
        }
    }
    T* get(Key k) const { return k.slot < ptr_.size() && gen_[k.slot] == k.gen ? ptr_[k.slot] : nullptr; }
    std::size_t slots() const { return ptr_.size(); }
    void reserve(std::size_t n) {
        ptr_.reserve(n);
        gen_.reserve(n);
        free_.reserve(n);
    }

private:
    std::vector<T*> ptr_;
    std::vector<std::uint32_t> gen_;
    std::vector<std::uint32_t> free_;
};

using ObjectTable = HandleTable<SceneObject>;
using ComponentTable = HandleTable<Component>;

// A reference to a scene object (or a template object).
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const SceneObject* obj);  // defined in SceneObject.cpp
    ObjectRef(const SceneObject& obj) : ObjectRef(&obj) {}

    SceneObject* get() const { return table_ ? table_->get(key_) : nullptr; }
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool operator==(const SceneObject* o) const { return get() == o; }
    bool isSet() const { return table_ != nullptr; }  // set once, whether or not still alive

private:
    const ObjectTable* table_ = nullptr;
    ObjectTable::Key key_;
};

// A reference to a component of type T.
class ComponentRefBase {
public:
    ComponentRefBase() = default;
    explicit ComponentRefBase(const Component* c);  // defined in Component.cpp
    Component* getBase() const { return table_ ? table_->get(key_) : nullptr; }

private:
    const ComponentTable* table_ = nullptr;
    ComponentTable::Key key_;
};

template <class T>
class Ref : public ComponentRefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* c) : ComponentRefBase(c) {}
    T* get() const { return static_cast<T*>(getBase()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
};

}  // namespace rm
