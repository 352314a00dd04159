/*
 * Holds the built-in table of web services and hands out one shared, read-only list of it.
 */
#include "ParvelCore/Model/WebAppPreset.h"

using namespace Qt::StringLiterals;

const QList<WebAppPreset> &WebAppPreset::curated()
{
    // Built at the first call and kept, so the returned reference outlives the call. Rows fill the
    // fields by position, and as all seven are QString, two swapped texts still compile. The
    // category is repeated in each row in both languages: slack and notion both carry "Work" and
    // "İş", so a rename must touch every such row.
    static const QList<WebAppPreset> presets{
        {u"whatsapp"_s, u"WhatsApp Web"_s, u"https://web.whatsapp.com"_s, u"WA"_s, u"#10B981"_s, u"Messaging"_s,
         u"Mesajlaşma"_s},
        {u"telegram"_s, u"Telegram Web"_s, u"https://web.telegram.org"_s, u"TG"_s, u"#06B6D4"_s, u"Messaging"_s,
         u"Mesajlaşma"_s},
        {u"gmail"_s, u"Gmail"_s, u"https://mail.google.com"_s, u"GM"_s, u"#EF4444"_s, u"Mail"_s, u"E-Posta"_s},
        {u"chatgpt"_s, u"ChatGPT"_s, u"https://chatgpt.com"_s, u"AI"_s, u"#10B981"_s, u"AI"_s, u"Yapay Zekâ"_s},
        {u"claude"_s, u"Claude"_s, u"https://claude.ai"_s, u"CL"_s, u"#F59E0B"_s, u"AI"_s, u"Yapay Zekâ"_s},
        {u"x"_s, u"X / Twitter"_s, u"https://x.com"_s, u"X"_s, u"#6366F1"_s, u"Social"_s, u"Sosyal"_s},
        {u"instagram"_s, u"Instagram"_s, u"https://www.instagram.com"_s, u"IG"_s, u"#EC4899"_s, u"Social"_s,
         u"Sosyal"_s},
        {u"slack"_s, u"Slack Web"_s, u"https://app.slack.com"_s, u"SL"_s, u"#8B5CF6"_s, u"Work"_s, u"İş"_s},
        {u"notion"_s, u"Notion"_s, u"https://www.notion.so"_s, u"NT"_s, u"#3B82F6"_s, u"Work"_s, u"İş"_s},
        {u"youtube"_s, u"YouTube Studio"_s, u"https://studio.youtube.com"_s, u"YT"_s, u"#EF4444"_s, u"Creator"_s,
         u"İçerik"_s},
    };
    return presets;
}
