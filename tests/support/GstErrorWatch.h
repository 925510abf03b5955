// SPDX-License-Identifier: LGPL-2.1-or-later
// What GStreamer logs at ERROR level while a watch lives, so that a test reading real media can
// fail on any. GStreamer's own headers stay out: they define TRUE and FALSE as the platform does.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

class GstErrorWatch {
public:
    // Initialises GStreamer when nothing has yet, and lets ERROR messages through its threshold.
    GstErrorWatch();
    ~GstErrorWatch();
    GstErrorWatch(const GstErrorWatch&) = delete;
    GstErrorWatch& operator=(const GstErrorWatch&) = delete;

    // The errors so far, each as "category file:line message".
    std::vector<std::string> Errors();
    // One test failure for each error so far.
    void ExpectNone();

private:
    friend class GstErrorLog;
    std::mutex mutex_;
    std::vector<std::string> errors_;
};

#define EXPECT_NO_GST_ERRORS(watch)                                                       \
    do {                                                                                  \
        auto errors_ = (watch).Errors();                                                  \
        EXPECT_TRUE(errors_.empty()) << "first: " << (errors_.empty() ? "" : errors_[0]); \
    } while (0)
