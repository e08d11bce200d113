// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings table: one row per setting, in the order `show` lists them. A row gives the
// setting's id, command-line name, caption, kind and bits, what enables it, a list's
// entries, its interlocks and its place in the window (setting_layout.h has the fields and
// the names a row uses). A check box or a one-byte list needs nothing but its row; the
// special fields have codecs of their own (settings/settings_table.cpp).

// clang-format off
#define RQ517_SETTING_ROWS(ROW) \
    ROW(Range, \
        .name = "range", \
        .caption = "Range Of Frequency", \
        .kind = K::Range, \
        .bits = bits::Range, \
        .place = {Frame::Frequency, at(2730, rowTop(0), 1800), at(150, rowTop(0), 2550)}, \
        .labelToolTip = "You can select the range of frequency and all settings will load default value") \
    ROW(Frequency, \
        .name = "frequency", \
        .caption = "Frequency Of Pager", \
        .kind = K::Frequency, \
        .bits = bits::Frequency, \
        .place = {Frame::Frequency, at(2730, rowTop(1), 1200), at(150, rowTop(1), 2550)}, \
        .labelToolTip = "The frequency on which the pager operates") \
    ROW(Capcode1, \
        .name = "capcode1", \
        .caption = "1st Decimal Address", \
        .kind = K::Number, \
        .bits = bits::Capcode<0>, \
        .place = capcodePlace(0), \
        .slot = 0, \
        .labelToolTip = "Please input 1st Capcode( 7 Dec digits between 8 and 2097151 )") \
    ROW(Capcode1Enable, \
        .name = "capcode1_enable", \
        .caption = "1st Capcode Enable", \
        .kind = K::Check, \
        .bits = bits::CapcodeEnable<0>, \
        .place = capcodeEnablePlace(0), \
        .slot = 10, \
        .toolTip = "Enable or disable the 1st Capcode( address )", \
        .disabledAtStart = true) \
    ROW(Capcode2, \
        .name = "capcode2", \
        .caption = "2nd Decimal Address", \
        .kind = K::Number, \
        .bits = bits::Capcode<1>, \
        .place = capcodePlace(1), \
        .slot = 1, \
        .labelToolTip = "Please input 2nd Capcode( 7 Dec digits between 8 and 2097151 )") \
    ROW(Capcode2Enable, \
        .name = "capcode2_enable", \
        .caption = "2nd Capcode Enable", \
        .kind = K::Check, \
        .bits = bits::CapcodeEnable<1>, \
        .place = capcodeEnablePlace(1), \
        .slot = 11, \
        .toolTip = "Enable or disable the 2nd Capcode( address )") \
    ROW(Capcode3, \
        .name = "capcode3", \
        .caption = "3rd Decimal Address", \
        .kind = K::Number, \
        .bits = bits::Capcode<2>, \
        .place = capcodePlace(2), \
        .slot = 2, \
        .labelToolTip = "Please input 3rd Capcode( 7 Dec digits between 8 and 2097151 )") \
    ROW(Capcode3Enable, \
        .name = "capcode3_enable", \
        .caption = "3rd Capcode Enable", \
        .kind = K::Check, \
        .bits = bits::CapcodeEnable<2>, \
        .place = capcodeEnablePlace(2), \
        .slot = 12, \
        .toolTip = "Enable or disable the 3rd Capcode( address )") \
    ROW(Capcode4, \
        .name = "capcode4", \
        .caption = "4th Decimal Address", \
        .kind = K::Number, \
        .bits = bits::Capcode<3>, \
        .place = capcodePlace(3), \
        .slot = 3, \
        .labelToolTip = "Please input 4th Capcode( 7 Dec digits between 8 and 2097151 )") \
    ROW(Capcode4Enable, \
        .name = "capcode4_enable", \
        .caption = "4th Capcode Enable", \
        .kind = K::Check, \
        .bits = bits::CapcodeEnable<3>, \
        .place = capcodeEnablePlace(3), \
        .slot = 13, \
        .toolTip = "Enable or disable the 4th Capcode( address )") \
    ROW(Baud, \
        .name = "baud", \
        .caption = "POCSAG Signal Baud Rate", \
        .kind = K::List, \
        .bits = bits::Baud, \
        .entries = entries::Baud, \
        .place = {Frame::Frequency, at(2730, rowTop(2), 1800), at(150, rowTop(2), 2550)}) \
    ROW(Polarity, \
        .name = "polarity", \
        .caption = "Pager Signal Polarity", \
        .kind = K::List, \
        .bits = bits::Polarity, \
        .entries = entries::Polarity, \
        .place = {Frame::Status, at(2640, 2100, 1770), at(120, 2100, 2490)}, \
        .slot = 6) \
    ROW(Charset, \
        .name = "charset", \
        .caption = "Character Set Of Pager ", \
        .kind = K::List, \
        .bits = bits::Charset, \
        .entries = entries::Charset, \
        .place = {Frame::Status, at(2640, 2490, 1770), at(120, 2490, 2490)}, \
        .slot = 7) \
    ROW(Language, \
        .name = "language", \
        .caption = "Language", \
        .kind = K::List, \
        .bits = bits::Language, \
        .entries = entries::Language, \
        .place = {Frame::Frequency, at(2730, rowTop(3), 1800), at(150, rowTop(3), 2550)}, \
        .slot = 8) \
    ROW(AirWrite, \
        .name = "air_write", \
        .caption = "Air Write Of Pager", \
        .kind = K::Check, \
        .bits = bits::AirWrite, \
        .place = {Frame::Others, at(150, rowTop(0), 4200)}, \
        .slot = 4, \
        .toolTip = "Enable to use air command to modify eeprom") \
    ROW(AirCommand, \
        .name = "air_command", \
        .caption = "Air Command For Power OFF", \
        .kind = K::Check, \
        .bits = bits::AirCommand, \
        .place = {Frame::Status, at(120, 2835, 4350)}, \
        .slot = 5, \
        .toolTip = "Enable to use air command to disable to receive message") \
    ROW(BatterySaving, \
        .name = "battery_saving", \
        .caption = "Battery Saving Without Time", \
        .kind = K::Check, \
        .bits = bits::BatterySaving, \
        .place = {Frame::Others, at(150, rowTop(1), 4200)}, \
        .toolTip = "The time indicator on the pager LCD will disappear when the option selected") \
    ROW(LowBatteryGap, \
        .name = "low_battery_gap", \
        .caption = "Low Battery Alter Gap", \
        .kind = K::List, \
        .bits = bits::LowBatteryGap, \
        .entries = entries::LowBatteryGap, \
        .place = {Frame::Alerts, at(2580, rowTop(1), 1770), at(120, rowTop(1), 2400)}, \
        .slot = 1, \
        .labelToolTip = "The pager emits an alert when it enters a low-battery contion for the selected time") \
    ROW(OutOfRange, \
        .name = "out_of_range", \
        .caption = "Out Of Range", \
        .kind = K::List, \
        .bits = bits::OutOfRange, \
        .place = {Frame::Alerts, at(2580, rowTop(0), 1770), at(120, rowTop(0), 2400)}, \
        .labelToolTip = "When out of range for the time selected,the Out-of-Range indicator displays on the pager LCD and an alert is generated") \
    ROW(SequentialLock, \
        .name = "sequential_lock", \
        .caption = "Sequential Lock Gap", \
        .kind = K::List, \
        .bits = bits::SequentialLock, \
        .place = {Frame::Status, at(2640, 720, 1770), at(120, 720, 2490)}, \
        .labelToolTip = "The pager ignores duplicate transmissions that occur within the selected time period") \
    ROW(Password, \
        .name = "password", \
        .caption = "Password Code Of Pager( 4 Dec Digit )", \
        .kind = K::Number, \
        .bits = bits::Password, \
        .place = {Frame::Status, at(3060, 1575, 840), at(120, 1500, 2850, 480)}, \
        .labelToolTip = "The password may or may not be required for writed or manual writed") \
    ROW(PhraseCall, \
        .name = "phrase_call", \
        .caption = "Code Of Phrase Called", \
        .kind = K::HexNumber, \
        .bits = bits::PhraseCall, \
        .place = {Frame::Status, at(2640, 1110, 600), at(120, 1110, 2490)}, \
        .slot = 0, \
        .labelToolTip = "Code of phrase called and code=00 represent disable") \
    ROW(ExternalPhrases, \
        .name = "external_phrases", \
        .caption = "External Phrase Enable", \
        .kind = K::Check, \
        .bits = bits::ExternalPhrases, \
        .enablesAfterEveryClick = true, \
        .place = {Frame::Phrase, at(120, rowTop(0), 2850)}, \
        .slot = 6) \
    ROW(Phrase71, \
        .name = "phrase71", \
        .caption = "Phrase 71", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<0>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(0), \
        .slot = 0) \
    ROW(Phrase72, \
        .name = "phrase72", \
        .caption = "Phrase 72", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<1>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(1), \
        .slot = 1) \
    ROW(Phrase73, \
        .name = "phrase73", \
        .caption = "Phrase 73", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<2>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(2), \
        .slot = 2) \
    ROW(Phrase74, \
        .name = "phrase74", \
        .caption = "Phrase 74", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<3>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(3), \
        .slot = 3) \
    ROW(Phrase75, \
        .name = "phrase75", \
        .caption = "Phrase 75", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<4>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(4), \
        .slot = 4) \
    ROW(Phrase76, \
        .name = "phrase76", \
        .caption = "Phrase 76", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<5>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(5), \
        .slot = 5) \
    ROW(Phrase77, \
        .name = "phrase77", \
        .caption = "Phrase 77", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<6>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(6), \
        .slot = 6) \
    ROW(Phrase78, \
        .name = "phrase78", \
        .caption = "Phrase 78", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<7>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(7), \
        .slot = 7) \
    ROW(Phrase79, \
        .name = "phrase79", \
        .caption = "Phrase 79", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<8>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(8), \
        .slot = 8) \
    ROW(Phrase80, \
        .name = "phrase80", \
        .caption = "Phrase 80", \
        .kind = K::Phrase, \
        .bits = bits::Phrase<9>, \
        .enabledBy = S::ExternalPhrases, \
        .place = phrasePlace(9), \
        .slot = 9) \
    ROW(FlashLengthAlert, \
        .name = "flash_length_alert", \
        .caption = "Flash Length: Alert and Battery Low", \
        .kind = K::Number, \
        .bits = bits::MusicLen<0>, \
        .place = {Frame::Music, at(6330, 360, 450), at(3960, 360, 2340)}, \
        .slot = 0) \
    ROW(FlashLengthPowerOn, \
        .name = "flash_length_power_on", \
        .caption = "Flash Length: Power On", \
        .kind = K::Number, \
        .bits = bits::MusicLen<1>, \
        .place = {Frame::Music, at(2610, 360, 450), at(1680, 360, 900)}, \
        .slot = 1) \
    ROW(PowerOnVibrate, \
        .name = "power_on_vibrate", \
        .caption = "Power On: Vibrate", \
        .kind = K::Check, \
        .bits = bits::Alert<PowerOnAlert, Vibrate>, \
        .place = alertBoxPlace(0, 0), \
        .slot = 27) \
    ROW(PowerOnBeep, \
        .name = "power_on_beep", \
        .caption = "Power On: Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<PowerOnAlert, Beep>, \
        .place = alertBoxPlace(0, 1), \
        .slot = 28) \
    ROW(PowerOnFlash, \
        .name = "power_on_flash", \
        .caption = "Power On: Flash", \
        .kind = K::Check, \
        .bits = bits::Alert<PowerOnAlert, Flash>, \
        .place = alertBoxPlace(0, 2), \
        .slot = 29) \
    ROW(PowerOnMusic, \
        .name = "power_on_music", \
        .caption = "Power On: Music Type", \
        .kind = K::List, \
        .bits = bits::MusicType<0>, \
        .entries = entries::PowerOnMusic, \
        .place = musicTypePlace(0), \
        .slot = 0) \
    ROW(PowerOnMusicTime, \
        .name = "power_on_music_time", \
        .caption = "Power On: Music Time", \
        .kind = K::Number, \
        .bits = bits::MusicLen<2>, \
        .place = musicTimePlace(0), \
        .slot = 2) \
    ROW(BatteryLowVibrate, \
        .name = "battery_low_vibrate", \
        .caption = "Battery  Low: Vibrate", \
        .kind = K::Check, \
        .bits = bits::Alert<BatteryLowAlert, Vibrate>, \
        .place = alertBoxPlace(1, 0), \
        .slot = 30) \
    ROW(BatteryLowBeep, \
        .name = "battery_low_beep", \
        .caption = "Battery  Low: Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<BatteryLowAlert, Beep>, \
        .place = alertBoxPlace(1, 1), \
        .slot = 31) \
    ROW(BatteryLowFlash, \
        .name = "battery_low_flash", \
        .caption = "Battery  Low: Flash", \
        .kind = K::Check, \
        .bits = bits::Alert<BatteryLowAlert, Flash>, \
        .place = alertBoxPlace(1, 2), \
        .slot = 32) \
    ROW(BatteryLowMusic, \
        .name = "battery_low_music", \
        .caption = "Battery  Low: Music Type", \
        .kind = K::List, \
        .bits = bits::MusicType<1>, \
        .entries = entries::BatteryLowMusic, \
        .place = musicTypePlace(1), \
        .slot = 1) \
    ROW(BatteryLowMusicTime, \
        .name = "battery_low_music_time", \
        .caption = "Battery  Low: Music Time", \
        .kind = K::Number, \
        .bits = bits::MusicLen<3>, \
        .place = musicTimePlace(1), \
        .slot = 3) \
    ROW(Capcode1Vibrate, \
        .name = "capcode1_vibrate", \
        .caption = "Capcode #1: Vibrate", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(0), Vibrate>, \
        .enabledBy = S::Capcode1Enable, \
        .yieldsTo = S::Capcode1VibrateThenBeep, \
        .question = VibrateThenBeepQuestion, \
        .place = alertBoxPlace(2, 0), \
        .slot = 100) \
    ROW(Capcode1Beep, \
        .name = "capcode1_beep", \
        .caption = "Capcode #1: Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(0), Beep>, \
        .enabledBy = S::Capcode1Enable, \
        .yieldsTo = S::Capcode1VibrateThenBeep, \
        .question = VibrateThenBeepQuestion, \
        .place = alertBoxPlace(2, 1), \
        .slot = 101) \
    ROW(Capcode1Flash, \
        .name = "capcode1_flash", \
        .caption = "Capcode #1: Flash", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(0), Flash>, \
        .enabledBy = S::Capcode1Enable, \
        .place = alertBoxPlace(2, 2), \
        .slot = 102) \
    ROW(Capcode1VibrateThenBeep, \
        .name = "capcode1_vibrate_then_beep", \
        .caption = "Capcode #1: Vibrate Then Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(0), VibrateThenBeep>, \
        .enabledBy = S::Capcode1Enable, \
        .place = alertBoxPlace(2, 3), \
        .slot = 103) \
    ROW(Capcode1ToneOfFun, \
        .name = "capcode1_tone_of_fun", \
        .caption = "Capcode #1: Tone Of Fun. Bit", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(0), ToneOfFun>, \
        .enabledBy = S::Capcode1Enable, \
        .locks = S::Capcode1Music, \
        .question = ToneOneQuestion, \
        .place = alertBoxPlace(2, 4), \
        .slot = 104) \
    ROW(Capcode1Music, \
        .name = "capcode1_music", \
        .caption = "Capcode #1: Music Type", \
        .kind = K::List, \
        .bits = bits::MusicType<2>, \
        .enabledBy = S::Capcode1Enable, \
        .entries = entries::CapcodeMusic, \
        .place = musicTypePlace(2), \
        .slot = 2) \
    ROW(Capcode1MusicTime, \
        .name = "capcode1_music_time", \
        .caption = "Capcode #1: Music Time", \
        .kind = K::Number, \
        .bits = bits::MusicLen<4>, \
        .enabledBy = S::Capcode1Enable, \
        .place = musicTimePlace(2), \
        .slot = 4) \
    ROW(Capcode2Vibrate, \
        .name = "capcode2_vibrate", \
        .caption = "Capcode #2: Vibrate", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(1), Vibrate>, \
        .enabledBy = S::Capcode2Enable, \
        .yieldsTo = S::Capcode2VibrateThenBeep, \
        .question = VibrateThenBeepQuestion, \
        .place = alertBoxPlace(3, 0), \
        .slot = 110, \
        .disabledAtStart = true) \
    ROW(Capcode2Beep, \
        .name = "capcode2_beep", \
        .caption = "Capcode #2: Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(1), Beep>, \
        .enabledBy = S::Capcode2Enable, \
        .yieldsTo = S::Capcode2VibrateThenBeep, \
        .question = VibrateThenBeepQuestion, \
        .place = alertBoxPlace(3, 1), \
        .slot = 111, \
        .disabledAtStart = true) \
    ROW(Capcode2Flash, \
        .name = "capcode2_flash", \
        .caption = "Capcode #2: Flash", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(1), Flash>, \
        .enabledBy = S::Capcode2Enable, \
        .place = alertBoxPlace(3, 2), \
        .slot = 112, \
        .disabledAtStart = true) \
    ROW(Capcode2VibrateThenBeep, \
        .name = "capcode2_vibrate_then_beep", \
        .caption = "Capcode #2: Vibrate Then Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(1), VibrateThenBeep>, \
        .enabledBy = S::Capcode2Enable, \
        .place = alertBoxPlace(3, 3), \
        .slot = 113, \
        .disabledAtStart = true) \
    ROW(Capcode2ToneOfFun, \
        .name = "capcode2_tone_of_fun", \
        .caption = "Capcode #2: Tone Of Fun. Bit", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(1), ToneOfFun>, \
        .enabledBy = S::Capcode2Enable, \
        .locks = S::Capcode2Music, \
        .question = ToneOneQuestion, \
        .place = alertBoxPlace(3, 4), \
        .slot = 114, \
        .disabledAtStart = true) \
    ROW(Capcode2Music, \
        .name = "capcode2_music", \
        .caption = "Capcode #2: Music Type", \
        .kind = K::List, \
        .bits = bits::MusicType<3>, \
        .enabledBy = S::Capcode2Enable, \
        .entries = entries::CapcodeMusic, \
        .place = musicTypePlace(3), \
        .slot = 3, \
        .disabledAtStart = true) \
    ROW(Capcode2MusicTime, \
        .name = "capcode2_music_time", \
        .caption = "Capcode #2: Music Time", \
        .kind = K::Number, \
        .bits = bits::MusicLen<5>, \
        .enabledBy = S::Capcode2Enable, \
        .place = musicTimePlace(3), \
        .slot = 5, \
        .disabledAtStart = true) \
    ROW(Capcode3Vibrate, \
        .name = "capcode3_vibrate", \
        .caption = "Capcode #3: Vibrate", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(2), Vibrate>, \
        .enabledBy = S::Capcode3Enable, \
        .yieldsTo = S::Capcode3VibrateThenBeep, \
        .question = VibrateThenBeepQuestion, \
        .place = alertBoxPlace(4, 0), \
        .slot = 120, \
        .disabledAtStart = true) \
    ROW(Capcode3Beep, \
        .name = "capcode3_beep", \
        .caption = "Capcode #3: Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(2), Beep>, \
        .enabledBy = S::Capcode3Enable, \
        .yieldsTo = S::Capcode3VibrateThenBeep, \
        .question = VibrateThenBeepQuestion, \
        .place = alertBoxPlace(4, 1), \
        .slot = 121, \
        .disabledAtStart = true) \
    ROW(Capcode3Flash, \
        .name = "capcode3_flash", \
        .caption = "Capcode #3: Flash", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(2), Flash>, \
        .enabledBy = S::Capcode3Enable, \
        .place = alertBoxPlace(4, 2), \
        .slot = 122, \
        .disabledAtStart = true) \
    ROW(Capcode3VibrateThenBeep, \
        .name = "capcode3_vibrate_then_beep", \
        .caption = "Capcode #3: Vibrate Then Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(2), VibrateThenBeep>, \
        .enabledBy = S::Capcode3Enable, \
        .place = alertBoxPlace(4, 3), \
        .slot = 123, \
        .disabledAtStart = true) \
    ROW(Capcode3ToneOfFun, \
        .name = "capcode3_tone_of_fun", \
        .caption = "Capcode #3: Tone Of Fun. Bit", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(2), ToneOfFun>, \
        .enabledBy = S::Capcode3Enable, \
        .locks = S::Capcode3Music, \
        .question = ToneOneQuestion, \
        .place = alertBoxPlace(4, 4), \
        .slot = 124, \
        .disabledAtStart = true) \
    ROW(Capcode3Music, \
        .name = "capcode3_music", \
        .caption = "Capcode #3: Music Type", \
        .kind = K::List, \
        .bits = bits::MusicType<4>, \
        .enabledBy = S::Capcode3Enable, \
        .entries = entries::CapcodeMusic, \
        .place = musicTypePlace(4), \
        .slot = 4, \
        .disabledAtStart = true) \
    ROW(Capcode3MusicTime, \
        .name = "capcode3_music_time", \
        .caption = "Capcode #3: Music Time", \
        .kind = K::Number, \
        .bits = bits::MusicLen<6>, \
        .enabledBy = S::Capcode3Enable, \
        .place = musicTimePlace(4), \
        .slot = 6, \
        .disabledAtStart = true) \
    ROW(Capcode4Vibrate, \
        .name = "capcode4_vibrate", \
        .caption = "Capcode #4: Vibrate", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(3), Vibrate>, \
        .enabledBy = S::Capcode4Enable, \
        .yieldsTo = S::Capcode4VibrateThenBeep, \
        .question = VibrateThenBeepQuestion, \
        .place = alertBoxPlace(5, 0), \
        .slot = 130, \
        .disabledAtStart = true) \
    ROW(Capcode4Beep, \
        .name = "capcode4_beep", \
        .caption = "Capcode #4: Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(3), Beep>, \
        .enabledBy = S::Capcode4Enable, \
        .yieldsTo = S::Capcode4VibrateThenBeep, \
        .question = VibrateThenBeepQuestion, \
        .place = alertBoxPlace(5, 1), \
        .slot = 131, \
        .disabledAtStart = true) \
    ROW(Capcode4Flash, \
        .name = "capcode4_flash", \
        .caption = "Capcode #4: Flash", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(3), Flash>, \
        .enabledBy = S::Capcode4Enable, \
        .place = alertBoxPlace(5, 2), \
        .slot = 132, \
        .disabledAtStart = true) \
    ROW(Capcode4VibrateThenBeep, \
        .name = "capcode4_vibrate_then_beep", \
        .caption = "Capcode #4: Vibrate Then Beep", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(3), VibrateThenBeep>, \
        .enabledBy = S::Capcode4Enable, \
        .place = alertBoxPlace(5, 3), \
        .slot = 133, \
        .disabledAtStart = true) \
    ROW(Capcode4ToneOfFun, \
        .name = "capcode4_tone_of_fun", \
        .caption = "Capcode #4: Tone Of Fun. Bit", \
        .kind = K::Check, \
        .bits = bits::Alert<alertRowAddress(3), ToneOfFun>, \
        .enabledBy = S::Capcode4Enable, \
        .locks = S::Capcode4Music, \
        .question = ToneOneQuestion, \
        .place = alertBoxPlace(5, 4), \
        .slot = 134, \
        .disabledAtStart = true) \
    ROW(Capcode4Music, \
        .name = "capcode4_music", \
        .caption = "Capcode #4: Music Type", \
        .kind = K::List, \
        .bits = bits::MusicType<5>, \
        .enabledBy = S::Capcode4Enable, \
        .entries = entries::CapcodeMusic, \
        .place = musicTypePlace(5), \
        .slot = 5, \
        .disabledAtStart = true) \
    ROW(Capcode4MusicTime, \
        .name = "capcode4_music_time", \
        .caption = "Capcode #4: Music Time", \
        .kind = K::Number, \
        .bits = bits::MusicLen<7>, \
        .enabledBy = S::Capcode4Enable, \
        .place = musicTimePlace(5), \
        .slot = 7, \
        .disabledAtStart = true)
// clang-format on
