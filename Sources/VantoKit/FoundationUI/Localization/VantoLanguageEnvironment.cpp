#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"

#include <QWidget>

void vantoLocaleEnvironment(QWidget *root, VantoLanguage language)
{
    root->setLocale(language.locale());
}

void vantoContentLayoutDirection(QWidget *root, VantoLanguage language)
{
    root->setLayoutDirection(language.layoutDirection());
}
