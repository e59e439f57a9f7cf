// Handler rows made from the message type. A handler is a member function
// of its owner that takes the decoded definition:
//   void ClManager::MountHandler(const msg::cl::Mount& m);
// and msg::Row<&ClManager::MountHandler>() is the row {Mount's kId, a call
// that decodes a Mount from the shared reader and hands it over}. The id
// comes from the definition the handler takes, so a row can't name one
// message and read another, and no handler reads fields by hand. A
// handler may also be a free function taking its owner first,
//   void Mount(SvPlayer& sender, const msg::sv::Mount& m);
// as the server's rows of client messages are (server/player/ClientMessages.cpp).
//
// A message that ends in a run of records (ActivateEntity, UpdateSmooth,
// ...) has a handler that takes its head and the reader, left at the first
// record, from which it reads the records with msg::Read:
//   void ClManager::UpdateSmooth(const msg::cl::UpdateSmooth&, MyReader& records);
// Main thread only, like the shared reader.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/Buffers.h"
#include "foundation/HandlerTable.h"
#include "foundation/messages/Wire.h"

namespace qw::msg {

namespace detail {

template <class F>
struct HandlerTraits;
template <class O, Message M>
struct HandlerTraits<void (O::*)(const M&)> {
  using Owner = O;
  using Definition = M;
  static constexpr bool kRecords = false;
  static constexpr bool kMember = true;
};
template <class O, Message M>
struct HandlerTraits<void (*)(O&, const M&)> {
  using Owner = O;
  using Definition = M;
  static constexpr bool kRecords = false;
  static constexpr bool kMember = false;
};
template <class O, Message M>
struct HandlerTraits<void (O::*)(const M&, MyReader&)> {
  using Owner = O;
  using Definition = M;
  static constexpr bool kRecords = true;
  static constexpr bool kMember = true;
};

}  // namespace detail

// What a table of Owner's handlers keeps per row: a call that decodes the
// message behind the id and runs the handler.
template <class Owner>
using Decoding = void (*)(Owner&);

// The id type of a handler's message.
template <auto H>
using IdOf = std::remove_cv_t<decltype(detail::HandlerTraits<decltype(H)>::Definition::kId)>;

// The definition a handler takes.
template <auto H>
using DefinitionOf = typename detail::HandlerTraits<decltype(H)>::Definition;

// No answer of its own to a message that does not read: ReadError goes on
// to the dispatch, which logs and drops the message.
inline constexpr std::nullptr_t kDropUnread = nullptr;

// Decodes H's message from the shared reader (the id already read) and
// calls H with it. When the bytes end first H does not run: Unread, a
// member taking the ReadError, answers it, else the ReadError goes on.
template <auto H, auto Unread = kDropUnread>
void Decode(typename detail::HandlerTraits<decltype(H)>::Owner& owner) {
  using T = detail::HandlerTraits<decltype(H)>;
  typename T::Definition m;
  if constexpr (std::is_null_pointer_v<decltype(Unread)>) {
    Read(Buffers::reader, m);
  } else {
    try {
      Read(Buffers::reader, m);
    } catch (const ReadError& e) {
      (owner.*Unread)(e);
      return;
    }
  }
  if constexpr (!T::kMember)
    H(owner, m);
  else if constexpr (T::kRecords)
    (owner.*H)(m, Buffers::reader);
  else
    (owner.*H)(m);
}

// The row of handler H in a HandlerTable<Id, Decoding<Owner>>; Unread as
// for Decode.
template <auto H, auto Unread = kDropUnread>
constexpr auto Row() {
  using T = detail::HandlerTraits<decltype(H)>;
  using Table = HandlerTable<IdOf<H>, Decoding<typename T::Owner>>;
  return typename Table::Row{T::Definition::kId, &Decode<H, Unread>};
}

}  // namespace qw::msg
