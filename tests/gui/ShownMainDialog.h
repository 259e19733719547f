#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>

#include <chrono>

#include "TestServices.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/MainDialogQueryLink.h"

// Shows a main window and, when it closes, lets its query threads finish. Its queries go to
// `queries`, the real network code unless a test says otherwise.
struct ShownMainDialog {
  explicit ShownMainDialog(const QString& startUrl = {}, QueryService& queries = TestServices::Get().Queries())
      : dialog(TestServices::Get().Settings, TestServices::Get().Profile(), TestServices::Get().Texts(), queries) {
    dialog.SetStartURL(startUrl);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  ~ShownMainDialog() {
    dialog.reject();
    EXPECT_TRUE(dialog.QueryLink()->WaitUntilIdle(std::chrono::seconds(3)));
  }
  CMainDialog dialog;
};
