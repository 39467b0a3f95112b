#pragma once

#include <QObject>
#include <QString>

class QTextToSpeech;

// Speaks text through the desktop's speech service (Qt TextToSpeech on
// speech-dispatcher). One synthesizer at a time; it is dropped when its speech
// ends, unless keepSpeaker is set. Main thread only.
class BWSpeechManager : public QObject
{
    Q_OBJECT

public:
    static BWSpeechManager &sharedInstance();
    BWSpeechManager();
    ~BWSpeechManager() override;

    // Whether a speech service is installed; without one the speech commands
    // stay disabled. Asked once.
    bool isAvailable();

    // Stops any speech, then speaks the text; an empty text only stops.
    void speakString(const QString &text);
    void stopSpeaking();
    bool isSpeaking() const;

    bool keepSpeaker() const { return m_keepSpeaker; }
    void setKeepSpeaker(bool keep) { m_keepSpeaker = keep; }

Q_SIGNALS:
    // isSpeaking() changed.
    void speakingChanged();

private:
    void ditchSpeaker();

    QTextToSpeech *m_speaker = nullptr;
    bool m_keepSpeaker = false;
    int m_available = -1;  // unknown until asked
};
