#pragma once
// Every UI widget of the stand-in.
#include "Stage/UI/Button.h"
#include "Stage/UI/CheckBox.h"
#include "Stage/UI/ImageView.h"
#include "Stage/UI/Layout.h"
#include "Stage/UI/ListView.h"
#include "Stage/UI/LoadingBar.h"
#include "Stage/UI/ScrollView.h"
#include "Stage/UI/Slider.h"
#include "Stage/UI/Text.h"
#include "Stage/UI/TextField.h"
#include "Stage/UI/Widget.h"
