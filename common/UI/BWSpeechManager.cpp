#include "BWSpeechManager.h"

#include <QTextToSpeech>

BWSpeechManager &BWSpeechManager::sharedInstance()
{
    static BWSpeechManager *manager = new BWSpeechManager;
    return *manager;
}

BWSpeechManager::BWSpeechManager() = default;

BWSpeechManager::~BWSpeechManager()
{
    delete m_speaker;
}

bool BWSpeechManager::isAvailable()
{
    // Only whether a speech plug-in is installed: making a synthesizer asks the
    // service for every voice it has, which takes seconds.
    if (m_available < 0)
        m_available = !QTextToSpeech::availableEngines().isEmpty();
    return m_available == 1;
}

void BWSpeechManager::speakString(const QString &text)
{
    stopSpeaking();
    if (text.isEmpty())
        return;
    if (!m_speaker) {
        m_speaker = new QTextToSpeech(this);
        // The service may have no voice for the user's locale (the C locale
        // has none); a voice it has speaks then.
        if (m_speaker->state() == QTextToSpeech::Error && !m_speaker->availableLocales().isEmpty())
            m_speaker->setLocale(m_speaker->availableLocales().constFirst());
        connect(m_speaker, &QTextToSpeech::stateChanged, this, [this, speaker = m_speaker](QTextToSpeech::State state) {
            // Only the manager's own synthesizer, when it has finished speaking.
            if (speaker != m_speaker)
                return;
            if (state == QTextToSpeech::Ready || state == QTextToSpeech::Error)
                ditchSpeaker();
            Q_EMIT speakingChanged();
        });
    }
    m_speaker->say(text);
    Q_EMIT speakingChanged();
}

void BWSpeechManager::stopSpeaking()
{
    if (!m_speaker)
        return;
    m_speaker->stop();
    ditchSpeaker();
    Q_EMIT speakingChanged();
}

bool BWSpeechManager::isSpeaking() const
{
    return m_speaker && (!m_keepSpeaker || m_speaker->state() == QTextToSpeech::Speaking);
}

void BWSpeechManager::ditchSpeaker()
{
    if (m_keepSpeaker || !m_speaker)
        return;
    // Released after the current event: its own signal may be what called us.
    QTextToSpeech *speaker = std::exchange(m_speaker, nullptr);
    speaker->disconnect(this);
    speaker->deleteLater();
}
