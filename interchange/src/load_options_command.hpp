// The command "loaderOptions.fbx2013": edits the import options, keeps them in the
// configuration and hands them to the host for the next loads.
//
//   orvo cmd 'loaderOptions.fbx2013 importUnits:Miles globalScalingFactor:0.5'
//
// Its dialog opens with the stored options; every argument is written on execution, so a
// host that runs the command without its dialog stores the value objects' own zeros.
#pragma once

// Module initialisation: the command server and a new private factory of options objects.
void RegisterLoadOptionsServers();
