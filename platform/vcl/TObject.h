// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Root of the classes that can be the Sender of an event.
class TObject {
 public:
  virtual ~TObject() = default;
};

// A method pointer: one object and one of its members taking the Sender.
// Empty until assigned; firing an empty event is the caller's mistake, so test it first.
class TNotifyEvent {
 public:
  TNotifyEvent() = default;
  template <class T>
  TNotifyEvent(T* object, void (T::*member)(TObject*))
      : object_(object), call_([object, member](TObject* sender) { (object->*member)(sender); }) {}

  explicit operator bool() const { return static_cast<bool>(call_); }
  void operator()(TObject* sender) const { call_(sender); }
  const void* Object() const { return object_; }

 private:
  const void* object_ = nullptr;
  std::function<void(TObject*)> call_;
};
