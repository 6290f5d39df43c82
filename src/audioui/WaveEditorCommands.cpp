// The wave editor's command procedures: one call on the wave player each,
// after a file dialog where one is needed, then the status refresh; an edit
// the player refuses says why.
#include "audio/RecordSources.h"
#include "audio/WavePlayer.h"
#include "audioui/WaveEditorForm.h"
#include "audioui/WaveView.h"
#include "model/Rounding.h"
#include "platform/FluidSynthMidiOut.h"
#include "platform/MessageBox.h"
#include "platform/MidiOut.h"
#include "playback/PlaybackState.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace tavrino::shell {

namespace {
const QString kWavMime = QStringLiteral("audio/wav");

// Runs a long operation under the busy pointer.
template <typename F> void Busy(F f)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    f();
    QApplication::restoreOverrideCursor();
}
} // namespace

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString WithWavExtension(const QString &name)
{
    return name.toLower().contains(QStringLiteral(".wav")) ? name : name + QStringLiteral(".wav");
}

int EchoDelayFromAnswer(const QString &answer)
{
    // The number the answer starts with; none counts as 0.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(answer);
    const double v = m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
    if (v < 10 || v > 200)
        return -1;
    return int(model::RoundHalfEven(v));
}

QString DUVUruvIzezov::ShowWaveFileDialog(const QString &title, int mode)
{
    if (mode != 0 && mode != 1)
        return {};
    if (fileDialog_)
        return fileDialog_(title, mode);
    const QString filter = QStringLiteral("Wav files (*.wav)");
    // The user's home when the program folder is not writable (an installed program).
    const QString folder = QFileInfo(ProgramFolder()).isWritable() ? ProgramFolder() : QDir::homePath();
    return mode == 0 ? QFileDialog::getOpenFileName(this, title, folder, filter)
                     : QFileDialog::getSaveFileName(this, title, folder, filter);
}

void DUVUruvIzezov::Toolbar1_ButtonClick(const QString &key)
{
    MSGText->clear();
    ReleaseTransport();
    static const std::pair<const char *, void (DUVUruvIzezov::*)()> commands[] = {
        {"New", &DUVUruvIzezov::NewFile},
        {"Open", &DUVUruvIzezov::OpenWave},
        {"Save", &DUVUruvIzezov::SaveWaveAs},
        {"Play", &DUVUruvIzezov::Play},
        {"Pause", &DUVUruvIzezov::PauseWave},
        {"Stop", &DUVUruvIzezov::StopCommand},
        {"Record", &DUVUruvIzezov::Record},
        {"Cut", &DUVUruvIzezov::CutSelection},
        {"Copy", &DUVUruvIzezov::CopySelection},
        {"Paste", &DUVUruvIzezov::PasteSelection},
        {"Mix", &DUVUruvIzezov::MixPaste},
        {"Undo", &DUVUruvIzezov::UndoEdit},
        {"Redo", &DUVUruvIzezov::RedoEdit},
        {"ZoomIn", &DUVUruvIzezov::ZoomIn},
        {"ZoomOut", &DUVUruvIzezov::ZoomOut},
        {"Full", &DUVUruvIzezov::ZoomFull},
        {"Amplify+", &DUVUruvIzezov::AmplifyUp},
        {"Amplify-", &DUVUruvIzezov::AmplifyDown},
        {"Null", &DUVUruvIzezov::SilenceSelection},
        {"InsSilence", &DUVUruvIzezov::InsertSilence},
        {"DeleteSilence", &DUVUruvIzezov::DeleteSilence},
        {"FadeIn", &DUVUruvIzezov::FadeIn},
        {"FadeOut", &DUVUruvIzezov::FadeOut},
        {"Invert", &DUVUruvIzezov::InvertWave},
        {"Reverse", &DUVUruvIzezov::ReverseWave},
        {"Normalize", &DUVUruvIzezov::NormalizeWave},
        {"Stretch", &DUVUruvIzezov::StretchWave},
    };
    if (key == QStringLiteral("Play") || key == QStringLiteral("Pause") || key == QStringLiteral("Stop") ||
        key == QStringLiteral("Record"))
        PressTransport(key);
    if (key == QStringLiteral("Echo"))
        return ApplyEcho(50);
    if (key == QStringLiteral("Convert")) {
        ConvertFromMenu();
        return;
    }
    for (const auto &[k, command] : commands)
        if (key == QLatin1String(k))
            return (this->*command)();
}

bool DUVUruvIzezov::MayDropWave()
{
    audio::WavePlayer &p = *player_;
    if (!p.Modified() && !p.IsRecording())
        return true;
    // What the take lost is known before it is kept or saved.
    if (p.IsRecording())
        SayWhatTheTakeMissed();
    const platform::MsgAnswer answer = platform::MsgBox(
        QStringLiteral("녹음하거나 편집한 소리를 저장 하지 않았습니다\r\n저장 하시겠습니까?"),
        platform::MsgButtons::YesNoCancel, QStringLiteral("확인"), platform::MsgIcon::Question, this);
    if (answer != platform::MsgAnswer::Yes && answer != platform::MsgAnswer::No)
        return false;
    // The take ends here, whichever answer: a score playing under it stops too.
    if (p.IsRecording())
        StopCommand();
    if (answer == platform::MsgAnswer::No)
        return true;
    SaveWaveAs();
    return !p.Modified();
}

void DUVUruvIzezov::StartNewWave()
{
    player_->NewWave(22050, 2);
    UpdateStatus();
}

void DUVUruvIzezov::NewFile()
{
    if (MayDropWave())
        StartNewWave();
}

void DUVUruvIzezov::OpenWave()
{
    if (!MayDropWave())
        return;
    const QString name = ShowWaveFileDialog(QStringLiteral("Open"), 0);
    if (name.isEmpty())
        return;
    repaint();
    if (!player_->Open(name.toStdString())) {
        platform::MsgBox(QStringLiteral("파일을 열 수 없습니다: ") +
                             QString::fromStdString(player_->LastError),
                         platform::MsgButtons::Ok, QString(), platform::MsgIcon::Warning, this);
        return;
    }
    currentFile_ = name;
    UpdateStatus();
}

void DUVUruvIzezov::CloseWave()
{
    if (!MayDropWave())
        return;
    player_->CloseWave();
    ResetDisplay();
}

void DUVUruvIzezov::SaveWaveAs()
{
    QString name = ShowWaveFileDialog(QStringLiteral("다른이름으로 저장"), 1);
    if (name.isEmpty())
        return;
    name = WithWavExtension(name);
    repaint();
    const bool saved = player_->Save(name.toStdString());
    currentFile_ = name;
    const QFileInfo file(name);
    // Success is the writer's word: an old file of the name proves nothing.
    // A file is looked at for what the save put there; a FIFO or a device
    // keeps no length, and what went into it the writer alone can tell.
    if (saved && file.exists() && (!file.isFile() || file.size() > 0)) {
        platform::MsgBox(QStringLiteral("저장 되었습니다"), platform::MsgButtons::Ok, QString(),
                         platform::MsgIcon::None, this);
        UpdateStatus();
        return;
    }
    QString text = QStringLiteral("저장되지 않았습니다다시 시도 해주세요");
    if (!player_->LastError.empty())
        text += QStringLiteral("\n\n") + QString::fromStdString(player_->LastError);
    platform::MsgBox(text, platform::MsgButtons::Ok,
                     file.exists() ? QStringLiteral("확인2") : QStringLiteral("확인1"),
                     platform::MsgIcon::Warning, this);
}

void DUVUruvIzezov::SaveSelectionAs()
{
    const QString name = ShowWaveFileDialog(QStringLiteral("선택영역을 다른이름으로 저장"), 1);
    if (name.isEmpty())
        return;
    repaint();
    if (!player_->SaveSelection(name.toStdString()))
        platform::MsgBox(QStringLiteral("저장되지 않았습니다다시 시도 해주세요\n\n") +
                             QString::fromStdString(player_->LastError),
                         platform::MsgButtons::Ok, QStringLiteral("확인1"), platform::MsgIcon::Warning, this);
    UpdateStatus();
}

void DUVUruvIzezov::SaveAsMp3Message()
{
    platform::MsgBox(
        QStringLiteral("Tavrino 프로그램-연주/녹음/MP3 메뉴에서\n저장된 Wave파일을 MP3로 변환하기를 "
                       "클릭하여\n파일 포맷을 전환하면 자동 저장됩니다"),
        platform::MsgButtons::Ok, QString(), platform::MsgIcon::None, this);
}

void DUVUruvIzezov::SayWhyNot(const QString &command)
{
    platform::MsgBox(QString::fromStdString(player_->LastError), platform::MsgButtons::Ok, command,
                     platform::MsgIcon::Warning, this);
}

void DUVUruvIzezov::EndEdit(bool done, const QString &command)
{
    if (!done)
        SayWhyNot(command);
    UpdateStatus();
}

void DUVUruvIzezov::UndoEdit()
{
    EndEdit(!player_->CanUndo() || player_->Undo(), QStringLiteral("되돌리기"));
}

void DUVUruvIzezov::RedoEdit()
{
    EndEdit(!player_->CanRedo() || player_->Redo(), QStringLiteral("재실행"));
}

void DUVUruvIzezov::CutSelection()
{
    EndEdit(player_->Cut(), QStringLiteral("잘라내기"));
}

void DUVUruvIzezov::CopySelection()
{
    EndEdit(player_->Copy(), QStringLiteral("복사"));
}

void DUVUruvIzezov::PasteSelection()
{
    EndEdit(player_->Paste(), QStringLiteral("붙여넣기"));
}

void DUVUruvIzezov::MixPaste()
{
    EndEdit(player_->MixPaste(50, 50), QStringLiteral("믹스"));
}

void DUVUruvIzezov::CopyToClipboard()
{
    QByteArray wav;
    if (!player_->CopyWav(wav))
        return EndEdit(false, QStringLiteral("클립보드에 복사"));
    auto *data = new QMimeData; // the clipboard takes it over
    data->setData(kWavMime, wav);
    QApplication::clipboard()->setMimeData(data);
    UpdateStatus();
}

void DUVUruvIzezov::PasteFromClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    bool done = true;
    if (data && data->hasFormat(kWavMime)) {
        const QByteArray wav = data->data(kWavMime);
        done = player_->PasteWav(wav.constData(), std::size_t(wav.size()));
    }
    EndEdit(done, QStringLiteral("클립보드로부터 붙여넣기"));
}

void DUVUruvIzezov::PasteFromFile()
{
    const QString name = ShowWaveFileDialog(QStringLiteral("Paste From File"), 0);
    if (name.isEmpty())
        return;
    repaint();
    EndEdit(player_->PasteFile(name.toStdString()), QStringLiteral("파일로부터 붙여넣기"));
}

void DUVUruvIzezov::MixFromFile()
{
    const QString name = ShowWaveFileDialog(QStringLiteral("Mix From File"), 0);
    if (name.isEmpty())
        return;
    repaint();
    EndEdit(player_->MixFile(name.toStdString(), 50, 50), QStringLiteral("파일로부터 믹스"));
}

// Choosing the chosen channel again returns the effects to both.
void DUVUruvIzezov::SelectLeftChannel()
{
    player_->SetEditChannel(player_->EditChannel() == 0 ? -1 : 0);
    UpdateStatus();
}

void DUVUruvIzezov::SelectRightChannel()
{
    player_->SetEditChannel(player_->EditChannel() == 1 ? -1 : 1);
    UpdateStatus();
}

void DUVUruvIzezov::ZoomIn()
{
    player_->ZoomIn();
    UpdateStatus();
}

void DUVUruvIzezov::ZoomOut()
{
    player_->ZoomOut();
    UpdateStatus();
}

void DUVUruvIzezov::ZoomFull()
{
    player_->ViewAll();
    UpdateStatus();
}

void DUVUruvIzezov::RepaintWave()
{
    player_->Repaint();
}

void DUVUruvIzezov::Play()
{
    if (!(isPaused_ ? player_->Resume() : player_->Play())) {
        ReleaseTransport();
        SayWhyNot(QStringLiteral("재생"));
    }
    UpdateStatus();
    ShowTransport();
}

void DUVUruvIzezov::PauseWave()
{
    player_->Pause();
    isPaused_ = true;
    UpdateStatus();
    ShowTransport();
}

void DUVUruvIzezov::StopCommand()
{
    playback::PlaybackState &play = playback::ThePlaybackState();
    // Only a playback that runs is asked to stop, so no stale request ends
    // the next one; a recording still waiting for the score will not start.
    if (play.PlayingFlag == 1)
        play.StopRequest = 1;
    Disarm();
    MSGText->clear();
    const bool recording = player_->IsRecording();
    player_->Stop();
    UpdateStatus();
    isPaused_ = false;
    ShowTransport();
    if (recording)
        SayWhatTheTakeMissed();
}

void DUVUruvIzezov::SayWhatTheTakeMissed()
{
    SayLostSound();
    SayWhenNoInputCame(0);
}

void DUVUruvIzezov::SayWhenNoInputCame(int64_t afterFrames)
{
    // A device or line that gives only digital silence records nothing the
    // user could hear: the message line says so while the take runs (once
    // it has lasted afterFrames) and after it, where a silent wave would
    // otherwise be all there is to see. Sound that comes later takes the
    // words back: the line is for what is wrong now.
    static const QString noInput = QStringLiteral("입력 장치에서 소리가 들어오지 않습니다. 녹음 장치와 녹음 "
                                                  "라인, 녹음크기를 확인하세요");
    const audio::WavePlayer &p = *player_;
    if (p.TakeHeardInput()) {
        if (MSGText->text() == noInput)
            MSGText->setText(lineBeforeNoInput_);
        return;
    }
    const int64_t frames = p.TakeFrames();
    if (!p.RecordInput || frames == 0 || frames < afterFrames || MSGText->text() == noInput)
        return;
    lineBeforeNoInput_ = MSGText->text();
    MSGText->setText(noInput);
}

void DUVUruvIzezov::SayLostSound()
{
    const std::vector<audio::WavePlayer::TakeHole> holes = player_->TakeHoles();
    int64_t lost = 0;
    for (const audio::WavePlayer::TakeHole &hole : holes)
        lost += hole.Frames;
    if (lost <= lostFramesSaid_)
        return;
    lostFramesSaid_ = lost;
    const double rate = std::max(1, player_->Buffer().Rate());
    const auto seconds = [rate](int64_t frames) { return QString::number(double(frames) / rate, 'f', 1); };
    QStringList where;
    for (const audio::WavePlayer::TakeHole &hole : holes)
        where << QStringLiteral("녹음 시작 후 %1초에서 %2초").arg(seconds(hole.At), seconds(hole.Frames));
    platform::MsgBox(
        QStringLiteral("녹음하는 동안 프로그램이 다른 일로 소리를 받지 못해 %1초를 잃었습니다\r\n"
                       "잃은 곳: %2\r\n그 뒤의 소리는 잃은 만큼 앞당겨져 있습니다")
            .arg(seconds(lost), where.join(QStringLiteral(", "))),
        platform::MsgButtons::Ok, QStringLiteral("녹음"), platform::MsgIcon::Warning, this);
}

void DUVUruvIzezov::SetAccompaniment(std::shared_ptr<const audio::WaveData> accompaniment)
{
    accompaniment_ = std::move(accompaniment);
}

void DUVUruvIzezov::Record()
{
    MSGText->setText(QStringLiteral("녹음중.."));
    lostFramesSaid_ = 0;
    audio::WavePlayer &p = *player_;
    p.RecordMix = nullptr;
    p.RecordInput = true;
    // What a take holds follows what goes on when it starts, never the command
    // that last opened the window: over a score's playback the score sounds
    // inside this program, so its synthesizer is tapped and the microphone
    // joins only when its line is on; otherwise the input is taken, with the
    // accompaniment being recorded along, if any.
    if (playback::ThePlaybackState().PlayingFlag != 0) {
        p.RecordInput = micOn_;
        if (std::shared_ptr<platform::FluidSynthMidiOut> synth = scoreSynth_ ? scoreSynth_() : nullptr) {
            auto source = std::make_shared<audio::ScoreSoundSource>(synth);
            p.RecordMix = [source](int16_t *f, long n, int rate, int ch) { source->MixInto(f, n, rate, ch); };
        }
    } else if (accompaniment_) {
        if (!p.RecordAlong(*accompaniment_))
            OnRecordFailed();
        UpdateStatus();
        ShowTransport();
        return;
    }
    p.Record();
    UpdateStatus();
    ShowTransport();
}

void DUVUruvIzezov::OnRecordFailed()
{
    StopCommand(); // a score playing under the take stops with it
    ReleaseTransport();
    SayWhyNot(QStringLiteral("녹음"));
}

void DUVUruvIzezov::RecordReady()
{
    playback::PlaybackState &play = playback::ThePlaybackState();
    play.ScorePlayStarted = 0;
    // The play command runs this just before its first event; the timer's
    // poll only sees the signal in the loop's first wait, after it.
    play.ArmedRecorder = [editor = QPointer<DUVUruvIzezov>(this)] {
        if (editor)
            editor->Timer1_Timer();
    };
    Timer1->start();
    ShowTransport();
}

void DUVUruvIzezov::Disarm()
{
    Timer1->stop();
    playback::ThePlaybackState().ArmedRecorder = nullptr;
}

bool DUVUruvIzezov::IsArmed() const
{
    return Timer1->isActive();
}

void DUVUruvIzezov::Timer1_Timer()
{
    playback::PlaybackState &play = playback::ThePlaybackState();
    if (play.ScorePlayStarted != 1)
        return;
    play.ScorePlayStarted = 0;
    Disarm();
    Record();
}

void DUVUruvIzezov::AmplifyUp()
{
    EndEdit(player_->Amplify(125), QStringLiteral("크게"));
}

void DUVUruvIzezov::AmplifyDown()
{
    EndEdit(player_->Amplify(80), QStringLiteral("작게"));
}

void DUVUruvIzezov::SilenceSelection()
{
    EndEdit(player_->NullAmplitude(), QStringLiteral("묵음"));
}

void DUVUruvIzezov::InsertSilence()
{
    EndEdit(player_->InsertSilence(100), QStringLiteral("무음삽입"));
}

void DUVUruvIzezov::DeleteSilence()
{
    const int threshold = player_->DeleteSilenceThreshold;
    const int minMs = player_->DeleteSilenceMinMs;
    EndEdit(player_->DeleteSilence(threshold, minMs, 100), QStringLiteral("무음삭제"));
}

void DUVUruvIzezov::FadeIn()
{
    EndEdit(player_->Fade(0, 100), QStringLiteral("점점크게"));
}

void DUVUruvIzezov::FadeOut()
{
    EndEdit(player_->Fade(100, 0), QStringLiteral("점점작게"));
}

void DUVUruvIzezov::InvertWave()
{
    EndEdit(player_->Invert(), QStringLiteral("전도음"));
}

void DUVUruvIzezov::NormalizeWave()
{
    EndEdit(player_->Normalize(75), QStringLiteral("보통음"));
}

void DUVUruvIzezov::ReverseWave()
{
    EndEdit(player_->Reverse(), QStringLiteral("역음"));
}

void DUVUruvIzezov::ApplyEcho(int16_t delayMs)
{
    bool done = true;
    Busy([&] { done = player_->Echo(delayMs, 50); });
    player_->ReplayAtEnd = false;
    EndEdit(done, QStringLiteral("에코"));
}

void DUVUruvIzezov::mnuEcho4_Click()
{
    const QString prompt =
        QStringLiteral("에코되는 시간 단위를 천분의 1초 단위로\n입력하세요(최저 10, 최고 200)");
    const QString title = QStringLiteral("에코 시간 간격 입력");
    QString answer;
    if (inputBox_)
        answer = inputBox_(prompt, title, QStringLiteral("75"));
    else
        answer = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, QStringLiteral("75"));
    const int delay = EchoDelayFromAnswer(answer);
    if (delay < 0) {
        platform::MsgBox(QStringLiteral("에코 시간의 범위를 벗어났습니다"), platform::MsgButtons::Ok,
                         QString(), platform::MsgIcon::None, this);
        return;
    }
    ApplyEcho(int16_t(delay));
}

void DUVUruvIzezov::StretchWave()
{
    bool done = true;
    Busy([&] { done = player_->Stretch(120); });
    EndEdit(done, QStringLiteral("스트레치"));
}

void DUVUruvIzezov::mnuMergerToStereo_Click()
{
    const QString first = ShowWaveFileDialog(QStringLiteral("Source File 1"), 0);
    if (first.isEmpty())
        return;
    const QString second = ShowWaveFileDialog(QStringLiteral("Source File 2"), 0);
    if (second.isEmpty())
        return;
    const QString destination = ShowWaveFileDialog(QStringLiteral("Destination File"), 1);
    if (destination.isEmpty())
        return;
    if (!player_->MergeToStereo(first.toStdString(), second.toStdString(), destination.toStdString()))
        SayWhyNot(QString());
}

int DUVUruvIzezov::ConvertFromMenu()
{
    // The conversion window works on a file: the wave is saved first under a
    // name the user gives (the conversions are written beside it).
    QString name = ShowWaveFileDialog(QStringLiteral("다른이름으로 저장"), 1);
    if (name.isEmpty())
        return 1;
    name = WithWavExtension(name);
    if (!player_->Save(name.toStdString())) {
        platform::MsgBox(QStringLiteral("저장되지 않았습니다다시 시도 해주세요\n\n") +
                             QString::fromStdString(player_->LastError),
                         platform::MsgButtons::Ok, QStringLiteral("확인1"), platform::MsgIcon::Warning, this);
        return 1;
    }
    currentFile_ = name;
    if (openConversion_)
        openConversion_(name);
    UpdateStatus();
    return 0;
}

} // namespace tavrino::shell
