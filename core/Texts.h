// The texts the player reads, written once for both shells: each is one literal that gives the UTF-8
// form GTK takes and the UTF-16 form Windows takes, so the two cannot drift apart.
#pragma once

#include "core/ProductNames.h"

namespace sljy::core {

struct Text {
  const char* utf8;
  const char16_t* utf16;
};

// Narrow literals must be UTF-8 (GCC's default; the Windows build says so with -fexec-charset).
static_assert(static_cast<unsigned char>("霜"[0]) == 0xE9 && sizeof("霜") == 4,
              "the narrow execution character set must be UTF-8");

#define SLJY_TEXT(text) \
  ::sljy::core::Text { text, u"" text }

namespace texts {

inline constexpr Text kProgramName = SLJY_TEXT(SLJY_PRODUCT_NAME);

// The caption of the player's questions.
inline constexpr Text kQuestionCaption = SLJY_TEXT("提示");

// The game window's menu (Windows) and the tray's menu (both).
inline constexpr Text kRefresh = SLJY_TEXT("刷新");
inline constexpr Text kClearCache = SLJY_TEXT("清理缓存");
inline constexpr Text kAutoRun = SLJY_TEXT("开机启动");

// The game window's questions and messages.
inline constexpr Text kConfirmRefresh = SLJY_TEXT("即將重新加載游戲，是否繼續？");
inline constexpr Text kConfirmClearCache = SLJY_TEXT("即將清理緩存，是否繼續？");
inline constexpr Text kConfirmLeaveGame = SLJY_TEXT("您正在游戲中，確認退出？");
inline constexpr Text kAutoRunOn = SLJY_TEXT("打开开机启动成功");
inline constexpr Text kAutoRunFailed = SLJY_TEXT("系统参数错误,不能完成开机启动设置");

// The tray's menu (Linux): the first and the last item.
inline constexpr Text kShowGame = SLJY_TEXT("顯示遊戲");
inline constexpr Text kQuit = SLJY_TEXT("退出");

// The Linux build's own messages: the cookie store cannot be written, a start by key got no login
// address, a page could not be loaded.
inline constexpr Text kLoginNotStorable =
    SLJY_TEXT("無法儲存登入資料（磁碟已滿或唯讀），關閉後需要重新登入。請釋放磁碟空間後再啟動。");
inline constexpr Text kLoginFailed = SLJY_TEXT("無法取得遊戲的登入位址，請檢查網路連線後再試。");
inline constexpr Text kPortalUnreachable = SLJY_TEXT("無法連線到遊戲平台，請檢查網路連線後再試。");
// A page whose engine process ended twice within a minute, and the button that loads it again.
inline constexpr Text kPageStopped = SLJY_TEXT("頁面意外停止運作。");
inline constexpr Text kLoadAgain = SLJY_TEXT("重新載入");

// The launcher's questions.
inline constexpr Text kConfirmQuit = SLJY_TEXT("此操作將退出游戲，是否繼續？");
inline constexpr Text kConfirmPurge = SLJY_TEXT("確認清除游戲快取資料嗎？");

// The removal's question and its report, on both builds.
inline constexpr Text kConfirmUninstall = SLJY_TEXT("確認移除" SLJY_PRODUCT_NAME "嗎？");
inline constexpr Text kConfirmDropBrowserData =
    SLJY_TEXT("是否同時清除游戲的瀏覽資料？其中包括登入資料，清除後需要重新登入。");
inline constexpr Text kStillRunning = SLJY_TEXT(SLJY_PRODUCT_NAME "正在執行，請先關閉後再移除。");
inline constexpr Text kUninstalled = SLJY_TEXT(SLJY_PRODUCT_NAME "已移除。");
inline constexpr Text kNothingInstalled = SLJY_TEXT(SLJY_PRODUCT_NAME "未安裝，沒有需要移除的項目。");
inline constexpr Text kRemovedItems = SLJY_TEXT("已移除：");
inline constexpr Text kNotRemoved = SLJY_TEXT("以下項目未能移除：");
inline constexpr Text kLinksRemoved = SLJY_TEXT("以下連結已移除，其指向的內容保留未動：");
inline constexpr Text kBrowserDataKept = SLJY_TEXT("游戲的瀏覽資料（其中包括登入資料）已保留。");
// The Linux package's program: the package manager removes it; the removal offers only the player's
// own data in this account.
inline constexpr Text kInstalledByPackage = SLJY_TEXT(
    SLJY_PRODUCT_NAME
    "由系統的套件管理員安裝，請以套件管理員移除（例如：sudo apt remove " SLJY_EXECUTABLE_STEM "）。");
inline constexpr Text kConfirmDropPlayerData =
    SLJY_TEXT("是否清除此帳號中的遊戲資料？其中包括登入資料、快取與開機啟動設定，清除後需要重新登入。");
inline constexpr Text kPlayerDataRemoved = SLJY_TEXT("此帳號中的遊戲資料已清除。");
inline constexpr Text kNoPlayerData = SLJY_TEXT("此帳號中沒有遊戲資料。");
// The Windows build's report only: what Windows removes at its next start, and the uninstall entry
// kept so that the removal can be run again.
inline constexpr Text kRemovedAtRestart = SLJY_TEXT("以下項目將於下次啟動Windows時移除：");
inline constexpr Text kUninstallEntryKept = SLJY_TEXT("（保留於已安裝的應用程式中，以便稍後再次移除）");

// Every text above, for the check that both forms agree.
inline constexpr Text kAll[] = {kProgramName,
                                kQuestionCaption,
                                kRefresh,
                                kClearCache,
                                kAutoRun,
                                kConfirmRefresh,
                                kConfirmClearCache,
                                kConfirmLeaveGame,
                                kAutoRunOn,
                                kAutoRunFailed,
                                kConfirmQuit,
                                kConfirmPurge,
                                kConfirmUninstall,
                                kConfirmDropBrowserData,
                                kStillRunning,
                                kUninstalled,
                                kNothingInstalled,
                                kRemovedItems,
                                kNotRemoved,
                                kLinksRemoved,
                                kBrowserDataKept,
                                kRemovedAtRestart,
                                kUninstallEntryKept,
                                kInstalledByPackage,
                                kConfirmDropPlayerData,
                                kPlayerDataRemoved,
                                kNoPlayerData,
                                kShowGame,
                                kQuit,
                                kLoginNotStorable,
                                kLoginFailed,
                                kPortalUnreachable,
                                kPageStopped,
                                kLoadAgain};

}  // namespace texts

#if defined(_WIN32)
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide text is UTF-16");
// The UTF-16 form as Windows' wide text.
inline const wchar_t* Wide(const Text& text) noexcept { return reinterpret_cast<const wchar_t*>(text.utf16); }
#endif

}  // namespace sljy::core
