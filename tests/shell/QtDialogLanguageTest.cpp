// The toolkit's own dialogs speak Korean like the rest of the program.
#include "platform/AppTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(QtDialogLanguage, MessageBoxAndFileDialogTextsAreKorean)
{
    // Without the translations installed, none of the checks below would mean anything, so this
    // stops the test.
    ASSERT_TRUE(tavrino::platform::InstallQtTranslations());
    // A second install must still report success.
    EXPECT_TRUE(tavrino::platform::InstallQtTranslations()) << "a second call changes nothing";

    QMessageBox box;
    // Only the requested buttons exist; button() would give null for any other.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("예")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QStringLiteral("아니요")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("취소")));

    QFileDialog dialog;
    // The widget-based dialog is forced so its child widgets exist for findChild to search.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("취소")));
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    // Joined so that the word may appear in any one label; the failure message lists the labels
    // separated by '|'.
    EXPECT_TRUE(labels.join(u' ').contains(QStringLiteral("파일"))) << labels.join(u'|').toStdString();
}
