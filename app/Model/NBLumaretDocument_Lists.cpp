/*
 * Passes the engine's request for automatic list properties to GetDefaultListProperties.
 */
#include "Model/NBLumaretDocument.h"

#include "Model/NBTextStyles.h"

void NBLumaretDocument::getDefaultProps(PropertyRecord *record, char16_t listCharacter)
{
    GetDefaultListProperties(listCharacter, record);
}
