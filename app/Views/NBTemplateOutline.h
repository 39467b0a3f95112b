#pragma once

#include "Model/NBTemplate.h"

#include <QVariantMap>

#include <vector>

class QTreeWidget;

// The outline of page templates that the preferences and the section panel
// show: a row per group, which only expands, and under it a row per
// template, which can be chosen; groups open as the user left them.

// Roles of a template row's data.
inline constexpr int kTemplateDomainRole = Qt::UserRole;
inline constexpr int kTemplateGuidRole = Qt::UserRole + 1;

void FillTemplateOutline(QTreeWidget &outline, std::vector<NBTemplateGroup> groups);
void ApplyTemplateOpenFlags(QTreeWidget &outline, const QVariantMap &openFlags);
