// Base types of the class library: objects, events, colours.
#pragma once

#include <cstdint>
#include <functional>

namespace sljy::win::ui {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TShiftState : std::uint8_t { None = 0, Shift = 1, Alt = 2, Ctrl = 4 };
constexpr TShiftState operator|(TShiftState a, TShiftState b) {
  return static_cast<TShiftState>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// Key is in-out: a handler that sets it to 0 consumes the key.
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, wchar_t& Key)>;

// 0x00BBGGRR as COLORREF; 0xFF0000nn names system colour nn.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBtnFace = 0xFF00000F;

}  // namespace sljy::win::ui
