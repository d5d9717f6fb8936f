#!/usr/bin/env bash
# A check by hand in a real host: Ardour 7 (apt-get install ardour), headless, with the dummy
# audio backend. Installs the built LV2 and VST3 for this user, puts each on a track of a new
# session, prints what Ardour reads (fresh, after the "Killing Spree" preset, with the presets
# it lists and the latency), saves, then reopens the session in a new process and prints again.
# Before that, a user preset is saved in the plug-in's store and the editor opened once (the
# standalone application, under Xvfb), as after saving it there: Ardour must list it for a new
# instance and load the values the preset holds. It all runs in a home folder of its own.
# Ardour's headless tool sometimes aborts on its own (heap corruption, also without plug-ins):
# run it again when that happens.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
artefacts="${MORVANE_BUILD_DIR:-$root/build}/Morvane_artefacts/Release"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
unset LV2_PATH
mkdir -p "$HOME"

# The user preset, as the editor's browser saves it, and the editor opened once.
preset="$XDG_DATA_HOME/Kestrune/Morvane/Presets/Ardour Check/Crushed Vocal.xml"
mkdir -p "$(dirname "$preset")"
cat > "$preset" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<KestrunePreset product="Morvane" format="1">
  <PARAM id="Pre Gain" value="0.75"/>
  <PARAM id="Pre Drive" value="0.5"/>
  <PARAM id="HF Gain" value="0.25"/>
  <PARAM id="High pass" value="1"/>
  <PARAM id="HP Freq" value="0.75"/>
  <PARAM id="Mix" value="0.5"/>
</KestrunePreset>
XML
timeout 8 xvfb-run -a "$artefacts/Standalone/Morvane" > /dev/null 2>&1 || true
echo "copies made: $(cd "$HOME" && find .lv2 .vst3/presets -type f ! -name '.*' | sort | tr '\n' ' ')"

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Morvane.vst3" "$HOME/.lv2/Morvane.lv2"
cp -r "$artefacts/VST3/Morvane.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Morvane.lv2" "$HOME/.lv2/"
# Ardour takes its VST3 cache only when it is newer than the module: not within the same second.
sleep 1
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Morvane.vst3" > /dev/null

cat > "$work/show.lua" <<'LUA'
function show(label, proc)
  local plug = proc:to_insert():plugin(0)
  local line, c = label .. ":", 0
  for i = 0, plug:parameter_count() - 1 do
    if plug:parameter_is_control(i) then
      if plug:parameter_is_input(i) then
        line = line .. string.format(" [%s=%s]", plug:parameter_label(i), tostring(ARDOUR.LuaAPI.get_processor_param(proc, c, true)))
      end
      c = c + 1
    end
  end
  print(line)
  print(label .. " latency " .. tostring(proc:signal_latency()))
  plug = nil
end
LUA

cat > "$work/create.lua" <<LUA
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session("$work/session", "check", 48000)
dofile("$work/show.lua")
for _, kind in ipairs({{"LV2", ARDOUR.PluginType.LV2, "https://plugins.kestrune.example/morvane"}, {"VST3", ARDOUR.PluginType.VST3, "Morvane"}}) do
  local t = s:new_audio_track(2, 2, nil, 1, kind[1], ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
  local p = ARDOUR.LuaAPI.new_plugin(s, kind[3], kind[2], "")
  assert(not p:isnil(), "Ardour did not find the " .. kind[1])
  t:add_processor_by_index(p, 0, nil, true)
  ARDOUR.LuaAPI.usleep(500000) -- a few engine cycles, as before any user's choice
  show(kind[1] .. " fresh", p)
  local plug = p:to_insert():plugin(0)
  local listed = {}
  for _, name in ipairs({"Default", "Subtle Scream", "Scary Sweet", "Dull Noise", "Killing Spree", "Tiny Monster"}) do
    if plug:preset_by_label(name) then table.insert(listed, name) end
  end
  print(kind[1] .. " presets listed: " .. table.concat(listed, ", "))
  local user = plug:preset_by_label("Ardour Check / Crushed Vocal") or plug:preset_by_label("Crushed Vocal")
  print(kind[1] .. " user preset listed: " .. (user and user.label or "no"))
  if user then
    plug:load_preset(user)
    ARDOUR.LuaAPI.usleep(1000000)
    show(kind[1] .. " after the user preset", p)
  end
  plug:load_preset(plug:preset_by_label("Killing Spree"))
  plug = nil
  ARDOUR.LuaAPI.usleep(1000000)
  show(kind[1] .. " after Killing Spree", p)
  p = nil; t = nil
end
s:save_state("", false, false, false, false, false)
close_session()
LUA

cat > "$work/reopen.lua" <<LUA
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session("$work/session", "check")
dofile("$work/show.lua")
ARDOUR.LuaAPI.usleep(500000)
for r in s:get_routes():iter() do
  local proc = r:nth_plugin(0)
  if not proc:isnil() then show(r:name() .. " reopened", proc) end
  proc = nil
end
close_session()
LUA

cd "$work"
ardour7-lua "$work/create.lua" 2>&1 | grep -E "fresh|presets listed|preset listed|user preset|Killing|latency|Error"
ardour7-lua "$work/reopen.lua" 2>&1 | grep -E "reopened|latency|Error"
