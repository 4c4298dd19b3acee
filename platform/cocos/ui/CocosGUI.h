#pragma once
// The ui widgets.
#include "ui/UIButton.h"
#include "ui/UIImageView.h"
#include "ui/UISlider.h"
#include "ui/UIText.h"
#include "ui/UIWidget.h"
