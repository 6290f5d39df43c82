#include "shell/StartupChecks.h"

#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "render/MusicGlyphs.h"

#include <QString>

namespace tavrino::shell {

bool MusicFontReady(bool fontInstalled)
{
    if (fontInstalled && render::MusicGlyphs::Instance().Loaded())
        return true;
    const QString folder = platform::DataFolder();
    const QString where = folder.isEmpty() ? QStringLiteral("프로그램 옆의 data 폴더를 찾을 수 없습니다.")
                                           : QStringLiteral("글꼴 폴더: ") + folder;
    platform::MsgBox(QStringLiteral("악보 기호 글꼴(bravura.otf)을 불러올 수 없습니다.\r\n"
                                    "이 글꼴 없이는 악보를 그릴 수 없어 프로그램을 마칩니다.\r\n") +
                         where + QStringLiteral("\r\n프로그램을 다시 설치해 주십시오."),
                     platform::MsgButtons::Ok, QStringLiteral("글꼴 오류"), platform::MsgIcon::Critical);
    return false;
}

} // namespace tavrino::shell
