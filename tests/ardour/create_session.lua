-- Creates a session with one stereo track that runs qorWren, checks what Ardour sees of the
-- plug-in, sets parameters through the host, records a take to give the track a region and saves.
-- Arguments: expected.lua, session folder, session name, sample rate, lead-in samples,
-- values file to write, seconds to record, then "index=value" settings (normalised).

local E = dofile (arg[1])
local folder, name = arg[2], arg[3]
local rate, lead = tonumber (arg[4]), tonumber (arg[5])
local valuesFile, recordSeconds = arg[6], tonumber (arg[7])
local settings = E.parse_settings (arg, 8)
local NoGroup = PBD.GroupControlDisposition.NoGroup

local session = create_session (folder, name, rate)
assert (session ~= nil, "Ardour could not create the session")
E.check (Session:nominal_sample_rate () == rate,
         string.format ("the session runs at %d Hz, expected %d", Session:nominal_sample_rate (), rate))

local tracks = Session:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "Ardour could not add a track")
local track = tracks:front ()

local proc = ARDOUR.LuaAPI.new_plugin (Session, "qorWren", ARDOUR.PluginType.VST3, "")
assert (not proc:isnil (), "Ardour does not know the plug-in (the scanner's cache has no qorWren)")
assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "Ardour could not insert the plug-in")
local insert = proc:to_plugininsert ()
E.check (insert:input_streams ():n_audio () == 2 and insert:output_streams ():n_audio () == 2,
         string.format ("the insert runs %d in, %d out; expected stereo",
                        insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))

-- What a fresh instance shows
E.check_parameter_list (proc)
for i, p in ipairs (E.parameters) do
    local value, expected = E.value (proc, i - 1), E.normalised (p)
    E.check (math.abs (value - expected) <= 1.0e-5,
             string.format ("'%s' starts at %.7f, expected %.7f (%g)", p.name, value, expected, p.default))
end
E.check (E.value (proc, #E.parameters) == E.bypassDefault, "the bypass parameter starts engaged")
E.check (insert:signal_latency () == 0, string.format ("the plug-in reports %d samples of latency", insert:signal_latency ()))

for _, s in ipairs (settings) do
    E.check (ARDOUR.LuaAPI.set_processor_param (proc, s.index, s.value),
             string.format ("Ardour refused %g for parameter %d", s.value, s.index))
end

-- Unity gain all the way to the master bus, and the track's stereo panner at its centre.
track:gain_control ():set_value (1, NoGroup)
track:trim_control ():set_value (1, NoGroup)
Session:master_out ():gain_control ():set_value (1, NoGroup)
Session:master_out ():trim_control ():set_value (1, NoGroup)
track:pan_azimuth_control ():set_value (0.5, NoGroup)

-- A short take from the dummy backend's inputs; the test replaces its files with known audio.
track:rec_enable_control ():set_value (1, NoGroup)
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
sleep (recordSeconds)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
sleep (1)
track:rec_enable_control ():set_value (0, NoGroup)
Session:disable_record (false, false)

local regions = {}
for r in track:playlist ():region_list ():iter () do
    regions[#regions + 1] = r
end
assert (#regions == 1, string.format ("the take left %d regions", #regions))
local region = regions[1]
local audio = region:to_audioregion ()
local length = region:length ():samples ()
assert (length > 0 and audio:n_channels () == 2, "the take is empty or not stereo")

-- Region fades would shape the known audio; the export also opens with a gain ramp, which the
-- lead-in keeps off the region.
Session:cfg ():set_use_region_fades (false)
audio:set_fade_in_active (false)
audio:set_fade_out_active (false)
audio:set_scale_amplitude (1)
region:set_position (Temporal.timepos_t (lead))
Session:locations ():session_range_location ():set (Temporal.timepos_t (0), Temporal.timepos_t (lead + length))

print (string.format ("TAKE %d", length))
for c = 0, 1 do
    print (string.format ("SOURCE %d %s", c, region:source (c):to_filesource ():path ()))
end

-- Let a few cycles run so that the values read below are the ones the plug-in took.
sleep (0.5)
E.check (insert:signal_latency () == 0, string.format ("the plug-in reports %d samples of latency once set", insert:signal_latency ()))
for _, s in ipairs (settings) do
    local value = E.value (proc, s.index)
    E.check (math.abs (value - s.value) <= 1.0e-4,
             string.format ("parameter %d reads %.7f after setting %.7f", s.index, value, s.value))
end

E.check (Session:save_state ("", false, false, false, false, false) == 0, "Ardour could not save the session")
E.write_values (valuesFile, proc)
E.finish ()
