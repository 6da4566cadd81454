// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "host/windows/windows_api.h"

#include <utility>

namespace cartivo::host {

// A handle closed with its owner; INVALID_HANDLE_VALUE and null both hold none.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }
    // The source is left holding none, so the handle is closed by one owner.
    UniqueHandle(UniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // Moving a handle onto itself would otherwise close it and keep nothing.
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    // CreateFileW reports failure as INVALID_HANDLE_VALUE, OpenProcess as null; both must count as
    // none.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }

private:
    void Reset() {
        if (valid())
            ::CloseHandle(handle_);
        // Marked as none after closing, so that a second Reset closes nothing.
        handle_ = INVALID_HANDLE_VALUE;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace cartivo::host
